# The encrypting SQL engine, compiled from the amalgamation that scripts/deps.sh
# fetches into .deps/ (never committed).
set(SQLITE3MC_DIR "${CMAKE_SOURCE_DIR}/.deps/sqlite3mc-12.11.1" CACHE PATH "SQLite3 Multiple Ciphers amalgamation")
if(NOT EXISTS "${SQLITE3MC_DIR}/sqlite3.c")
  message(FATAL_ERROR "Missing ${SQLITE3MC_DIR}/sqlite3.c: run scripts/deps.sh first")
endif()
add_library(sqlite3mc STATIC "${SQLITE3MC_DIR}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${SQLITE3MC_DIR}")
target_compile_definitions(sqlite3mc PUBLIC
  SQLITE_THREADSAFE=1
  SQLITE_DEFAULT_FOREIGN_KEYS=0
  SQLITE_DQS=0
  SQLITE_ENABLE_FTS5
  SQLITE_ENABLE_COLUMN_METADATA
  SQLITE_MAX_ATTACHED=125
  SQLITE_OMIT_DEPRECATED
  SQLITE_USE_URI=1)
# Optimised even in debug builds: the amalgamation is large and its own speed matters to every test.
# Without debug information: nobody steps through the engine's C, and it makes this one
# file, the longest of the build, a fifth slower to compile.
target_compile_options(sqlite3mc PRIVATE -O2 -g0 -w)
set_target_properties(sqlite3mc PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 99 AUTOMOC OFF)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
