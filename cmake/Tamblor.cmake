# A static library needs only its dependencies' headers, not their archives, so its files
# compile while the engine's amalgamation still does (that one file takes as long as a
# dozen others); moc reads only our own headers and need not wait either.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Precompiled headers: the Qt, standard and test headers that most files include, parsed
# once rather than once per file. Targets share them (a GCC one is some 170 MB, so one per
# target would cost gigabytes); the engine, which links Qt Core alone, has its own without
# the widgets. TAMBLOR_PCH=OFF builds without them (and so shows an include that a file
# forgot).
option(TAMBLOR_PCH "Precompile the headers most files include" ON)
set(TAMBLOR_PCH_CORE <QString> <QStringList> <QList> <QVariant> <QDate> <QDateTime> <QFile> <QDir>
    <QObject> <functional> <memory> <vector>)
set(TAMBLOR_PCH_WIDGETS ${TAMBLOR_PCH_CORE} <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit>
    <QPushButton> <QVBoxLayout>)
# A precompiled header is used only where the macros it reads are defined alike, so the
# libraries and the tests (which see GoogleTest's macros) each have one.
function(tamblor_pch_host name)
  file(WRITE "${CMAKE_BINARY_DIR}/${name}.cpp" "// hosts a shared precompiled header\n")
  add_library(${name} STATIC "${CMAKE_BINARY_DIR}/${name}.cpp")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
if(TAMBLOR_PCH)
  tamblor_pch_host(tamblor_pch Qt6::Widgets)
  target_precompile_headers(tamblor_pch PRIVATE ${TAMBLOR_PCH_WIDGETS})
  tamblor_pch_host(tamblor_test_pch Qt6::Widgets GTest::gtest)   # not Qt6::Test: its macros name each test folder
  target_precompile_headers(tamblor_test_pch PRIVATE ${TAMBLOR_PCH_WIDGETS} <gtest/gtest.h>)
endif()

# `kind`: CORE (the target sees Qt Core alone and gets a header of its own), WIDGETS or TEST.
function(tamblor_precompile name kind)
  if(NOT TAMBLOR_PCH)
    return()
  endif()
  if(kind STREQUAL CORE)
    target_precompile_headers(${name} PRIVATE ${TAMBLOR_PCH_CORE})
  elseif(kind STREQUAL TEST)
    target_precompile_headers(${name} REUSE_FROM tamblor_test_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM tamblor_pch)
  endif()
endfunction()

# One library per source folder; every .cpp of the folder belongs to it.
function(tamblor_library name folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${folder}/*.h")
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARGN})
  if(Qt6::Core IN_LIST ARGN)
    tamblor_precompile(${name} CORE)
  else()
    tamblor_precompile(${name} WIDGETS)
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
  tamblor_precompile(${name} TEST)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMBLOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 120)
endfunction()
