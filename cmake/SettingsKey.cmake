# The built-in key of the settings database, and its raw form derived from it
# once, here: SQLCipher then opens main.sqlite without deriving a key at every
# start. The raw key is PBKDF2-HMAC-SHA512 of the passphrase over a fixed salt
# with SQLCipher 4's 256,000 rounds, the key SQLCipher itself derives from the
# passphrase for a file of that salt (a test holds the two side by side).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SALDIVO_SETTINGS_PASSPHRASE "wqzrt5261%8bbnMP")
set(SALDIVO_SETTINGS_SALT "Saldivo Analyser")
execute_process(
  COMMAND ${Python3_EXECUTABLE} -c
          "import hashlib, sys; print(hashlib.pbkdf2_hmac('sha512', sys.argv[1].encode(), sys.argv[2].encode(), 256000, 32).hex().upper())"
          "${SALDIVO_SETTINGS_PASSPHRASE}" "${SALDIVO_SETTINGS_SALT}"
  OUTPUT_VARIABLE SALDIVO_SETTINGS_RAW_KEY
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE settings_key_rc)
string(LENGTH "${SALDIVO_SETTINGS_RAW_KEY}" settings_key_length)
if(NOT settings_key_rc EQUAL 0 OR NOT settings_key_length EQUAL 64)
  message(FATAL_ERROR "cannot derive the settings database's raw key with ${Python3_EXECUTABLE}")
endif()
string(HEX "${SALDIVO_SETTINGS_SALT}" SALDIVO_SETTINGS_SALT_HEX)
string(TOUPPER "${SALDIVO_SETTINGS_SALT_HEX}" SALDIVO_SETTINGS_SALT_HEX)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/shared/SettingsKey.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/src/shared/SettingsKey.h @ONLY)
