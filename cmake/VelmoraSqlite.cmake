# SQLite for the records: the target SQLite::SQLite3. Linux links the system's library
# (libsqlite3-dev). Debian packages no SQLite for the MinGW cross compiler, so the Windows
# programs build SQLite's one-file source into themselves, as fetched and checked by
# scripts/fetch-sqlite: still no DLL beyond Windows' own.
if(NOT WIN32)
  find_package(SQLite3 REQUIRED)
  return()
endif()

set(VELMORA_SQLITE_SOURCE "${PROJECT_SOURCE_DIR}/third_party/sqlite" CACHE PATH
  "The folder that holds SQLite's sqlite3.c and sqlite3.h (scripts/fetch-sqlite)")
if(NOT EXISTS "${VELMORA_SQLITE_SOURCE}/sqlite3.c")
  message(FATAL_ERROR "SQLite's source is not in ${VELMORA_SQLITE_SOURCE}: run scripts/fetch-sqlite "
    "(scripts/setup does), or configure with -DVELMORA_SQLITE=OFF")
endif()
enable_language(C)
add_library(velmora_sqlite3 STATIC "${VELMORA_SQLITE_SOURCE}/sqlite3.c")
target_include_directories(velmora_sqlite3 SYSTEM PUBLIC "${VELMORA_SQLITE_SOURCE}")
# Only what the records use: no extensions loaded from files, string literals in single quotes
# only, every connection usable from any one thread at a time (each station thread has its own).
target_compile_definitions(velmora_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
  SQLITE_THREADSAFE=1 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
add_library(SQLite::SQLite3 ALIAS velmora_sqlite3)
