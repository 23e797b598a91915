# Read by cpack for each package it makes, with the variables named CPACK_... that configuring set. A
# Debian package depends on what the programs link; the office module is left out, since it links the UNO
# libraries that only the recommended LibreOffice needs.
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(shlibdeps dpkg-shlibdeps REQUIRED)
    file(READ "${CPACK_Q7300_PROGRAMS_FILE}" programs)
    # dpkg-shlibdeps wants a source package's control file where it runs.
    set(work "${CPACK_PACKAGE_DIRECTORY}/_shlibdeps")
    file(MAKE_DIRECTORY "${work}/debian")
    file(WRITE "${work}/debian/control" "")
    execute_process(COMMAND "${shlibdeps}" -O ${programs}
                    WORKING_DIRECTORY "${work}"
                    OUTPUT_VARIABLE found
                    ERROR_VARIABLE problem
                    RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REMOVE_RECURSE "${work}")
    if(NOT status EQUAL 0 OR NOT found MATCHES "shlibs:Depends=")
        message(FATAL_ERROR "dpkg-shlibdeps failed: ${problem}")
    endif()
    string(REGEX REPLACE "^.*shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${found}")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CPACK_Q7300_PLUGIN_DEPENDS}")
endif()
