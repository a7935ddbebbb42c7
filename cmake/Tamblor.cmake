# A static library needs only its dependencies' headers, not their archives, so its files
# compile while the engine's amalgamation still does (that one file takes as long as a
# dozen others); moc reads only our own headers and need not wait either.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# The linker of LLVM, where there is one, links the test and benchmark executables
# with their debug information five times as fast as the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAMBLOR_HAS_LLD)
if(TAMBLOR_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The printers that show QString and QVariant as text in a failed test's message.
set(TAMBLOR_TEST_PRINTERS "${CMAKE_SOURCE_DIR}/tests/common/QtPrinters.h")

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
  target_precompile_headers(tamblor_test_pch PRIVATE ${TAMBLOR_PCH_WIDGETS} <gtest/gtest.h> "${TAMBLOR_TEST_PRINTERS}")
endif()

# Unity builds: a target's files compiled a batch at a time, in one translation
# unit each. Most of a file's compile time is generating the same inline Qt and
# GoogleTest code that its neighbours generate too; a batch generates it once.
# Names in anonymous namespaces share the batch, so two files of a target must not
# define the same one (TAMBLOR_UNITY=OFF builds file by file, to tell which).
option(TAMBLOR_UNITY "Compile each target's files in batches" ON)
set(TAMBLOR_UNITY_BATCH 8 CACHE STRING "Files per unity batch (0: a whole target at once)")

# Precompiled header and unity batches of one target. `kind`: CORE (the target sees
# Qt Core alone and gets a header of its own), WIDGETS or TEST.
function(tamblor_compile_settings name kind)
  if(TAMBLOR_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAMBLOR_UNITY_BATCH})
    # A batch includes its files as headers, and GCC then takes a test fixture in an
    # anonymous namespace, the base of each of its tests, for one a header exposes.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(NOT TAMBLOR_PCH)
    if(kind STREQUAL TEST)
      target_compile_options(${name} PRIVATE "SHELL:-include ${TAMBLOR_TEST_PRINTERS}")
    endif()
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
    tamblor_compile_settings(${name} CORE)
  else()
    tamblor_compile_settings(${name} WIDGETS)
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
  tamblor_compile_settings(${name} TEST)
  # The tests' own code optimised for debugging, which GCC compiles in 60% of the time
  # -O2 takes; the code under test keeps the build type's optimisation.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMBLOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 120)
endfunction()
