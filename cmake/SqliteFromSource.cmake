# SQLite for the Windows build: a static library compiled from the
# amalgamation that scripts/sqlite-source makes from Debian's SQLite source
# package (the version the Linux build links as libsqlite3), so that the
# Windows programs carry the record's database engine inside them.
#
# TOVANE_SQLITE_SOURCE_DIR: the folder holding sqlite3.c and sqlite3.h
# (default third_party/sqlite, where the script keeps them).
set(TOVANE_SQLITE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/sqlite" CACHE PATH
    "Folder with SQLite's amalgamation (sqlite3.c, sqlite3.h), made by scripts/sqlite-source")
if(NOT EXISTS "${TOVANE_SQLITE_SOURCE_DIR}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in ${TOVANE_SQLITE_SOURCE_DIR}: run scripts/sqlite-source "
                      "(scripts/install-deps --windows runs it)")
endif()
if(NOT TARGET tovane_sqlite3)
  enable_language(C)
  add_library(tovane_sqlite3 STATIC "${TOVANE_SQLITE_SOURCE_DIR}/sqlite3.c")
  target_include_directories(tovane_sqlite3 SYSTEM PUBLIC "${TOVANE_SQLITE_SOURCE_DIR}")
  # Serialized threading as Debian builds it; no loadable extensions (nothing
  # of ours loads any, and a record file must not make us run code). One
  # 8 MB file: -O2 without debug information keeps its compile short, and
  # its own warnings are not ours to fix.
  target_compile_definitions(tovane_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
  set_source_files_properties("${TOVANE_SQLITE_SOURCE_DIR}/sqlite3.c" PROPERTIES COMPILE_OPTIONS "-O2;-g0;-w")
endif()
