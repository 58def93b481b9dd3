# The SQLite inside the SQLCipher we link must be 3.46 or newer: older ones
# carry query-planner and schema faults that a crafted database file reaches.
# The check runs the library itself, so a newer header over an older library
# fails too.
set(SALDIVO_MIN_SQLITE 3046000)
set(_probe ${CMAKE_BINARY_DIR}/sqlcipher-version.c)
file(WRITE ${_probe} [=[
#include <stdio.h>
#include <sqlcipher/sqlite3.h>
int main(void)
{
    printf("%s %d", sqlite3_libversion(), sqlite3_libversion_number());
    return sqlite3_libversion_number() == SQLITE_VERSION_NUMBER ? 0 : 3;
}
]=])
# Checked at every configure, not taken from the cache of an earlier one.
unset(_run_rc CACHE)
unset(_compile_ok CACHE)
try_run(_run_rc _compile_ok ${CMAKE_BINARY_DIR}/sqlcipher-version ${_probe}
        LINK_LIBRARIES PkgConfig::SQLCIPHER
        COMPILE_OUTPUT_VARIABLE _compile_out
        RUN_OUTPUT_VARIABLE _run_out)
if(NOT _compile_ok)
  message(FATAL_ERROR "SQLCipher: a program using <sqlcipher/sqlite3.h> does not build:\n${_compile_out}")
endif()
separate_arguments(_parts UNIX_COMMAND "${_run_out}")
list(LENGTH _parts _n)
if(NOT _n EQUAL 2)
  message(FATAL_ERROR "SQLCipher: the version probe did not run (${_run_rc}): ${_run_out}")
endif()
list(GET _parts 0 SALDIVO_SQLITE_VERSION)
list(GET _parts 1 _number)
if(NOT _run_rc EQUAL 0)
  message(FATAL_ERROR "SQLCipher: the header and the library differ (library SQLite ${SALDIVO_SQLITE_VERSION}); "
          "check PKG_CONFIG_PATH and the installed libsqlcipher-dev")
endif()
if(_number LESS ${SALDIVO_MIN_SQLITE})
  message(FATAL_ERROR "SQLCipher links SQLite ${SALDIVO_SQLITE_VERSION}; 3.46 or newer is needed "
          "(Debian 12: libsqlcipher-dev from bookworm-backports, which ./scripts/setup installs)")
endif()
message(STATUS "SQLCipher with SQLite ${SALDIVO_SQLITE_VERSION}")
