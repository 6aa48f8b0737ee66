# Installs the build into a fresh prefix and checks that the program, its translations, its desktop entry
# and its icons (the tray's symbolic one too) land where the desktop looks for them.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/pellam share/pellam/en.lproj/Localizable.strings share/pellam/de.lproj/Localizable.strings
             share/applications/org.pellam.Pellam.desktop share/icons/hicolor/scalable/apps/org.pellam.Pellam.svg
             share/icons/hicolor/symbolic/apps/org.pellam.Pellam-symbolic.svg)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(READ "${PREFIX}/share/applications/org.pellam.Pellam.desktop" entry)
if(NOT entry MATCHES "\nExec=pellam\n" OR NOT entry MATCHES "\nIcon=org.pellam.Pellam\n")
    message(FATAL_ERROR "the desktop entry does not start pellam with its icon")
endif()
file(REMOVE_RECURSE "${PREFIX}")
