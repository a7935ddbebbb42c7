# A static library needs only its dependencies' headers, not their archives, so its files
# compile while the engine's amalgamation still does (that one file takes as long as a
# dozen others); moc reads only our own headers and need not wait either.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Precompiled headers: the Qt and standard headers that most files include, parsed once
# per target rather than once per file. A library gets the widget headers only when it
# links the widgets. TAMBLOR_PCH=OFF builds without them (and so shows an include that a
# file forgot).
option(TAMBLOR_PCH "Precompile the headers most files include" ON)
set(TAMBLOR_PCH_CORE <QString> <QStringList> <QList> <QVariant> <QDate> <QDateTime> <QFile> <QDir>
    <QObject> <functional> <memory> <vector>)
set(TAMBLOR_PCH_WIDGETS ${TAMBLOR_PCH_CORE} <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit>
    <QPushButton> <QVBoxLayout>)
set(TAMBLOR_PCH_TESTS ${TAMBLOR_PCH_WIDGETS} <gtest/gtest.h>)

function(tamblor_precompile name)
  if(TAMBLOR_PCH)
    target_precompile_headers(${name} PRIVATE ${ARGN})
  endif()
endfunction()

# One library per source folder; every .cpp of the folder belongs to it.
function(tamblor_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${folder}/*.h")
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARGN})
  if(Qt6::Widgets IN_LIST ARGN)
    tamblor_precompile(${name} ${TAMBLOR_PCH_WIDGETS})
  else()
    tamblor_precompile(${name} ${TAMBLOR_PCH_CORE})
  endif()
endfunction()

# One GoogleTest executable per test folder, registered test by test with CTest.
# Every test executable runs a QApplication (offscreen in CI) so widget tests and
# plain tests share one main.
function(tamblor_test name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/tests/${folder}/*.h")
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE testsupport ${ARGN})
  tamblor_precompile(${name} ${TAMBLOR_PCH_TESTS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMBLOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 120)
endfunction()
