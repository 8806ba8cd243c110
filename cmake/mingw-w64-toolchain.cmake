# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix-thread compilers) and runs
# what the build makes under Wine. Give the prefixes of the Qt and the QScintilla built for Windows
# with -DTEXTCONVERT_WINDOWS_QT=<prefix> and -DTEXTCONVERT_WINDOWS_QSCINTILLA=<prefix> (or the
# environment variables of those names); scripts/windows.sh does so.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TEXTCONVERT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TEXTCONVERT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEXTCONVERT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TEXTCONVERT_MINGW}-windres)

foreach(prefix TEXTCONVERT_WINDOWS_QT TEXTCONVERT_WINDOWS_QSCINTILLA)
    if(NOT ${prefix} AND DEFINED ENV{${prefix}})
        set(${prefix} $ENV{${prefix}})
    endif()
    # try_compile reads this file again in a fresh project: hand it the prefixes too.
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ${prefix})
endforeach()

# Libraries and headers come from mingw's tree (zlib among them) and the Qt built for Windows;
# programs run at build time (moc, rcc) are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${TEXTCONVERT_MINGW})
if(TEXTCONVERT_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TEXTCONVERT_WINDOWS_QT})
    list(APPEND CMAKE_PREFIX_PATH ${TEXTCONVERT_WINDOWS_QT})
    # The host's Qt of the same version supplies moc, rcc and uic.
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
if(TEXTCONVERT_WINDOWS_QSCINTILLA)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TEXTCONVERT_WINDOWS_QSCINTILLA})
    list(APPEND CMAKE_PREFIX_PATH ${TEXTCONVERT_WINDOWS_QSCINTILLA})
endif()
# zlib is linked into the program itself: a zlib1.dll beside it would not be loaded under Wine,
# whose own DLLs load Wine's copy by that name first (Qt for Windows carries its own zlib too).
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs the build or CTest runs go through Wine, with their DLLs on its search path and a
# Wine prefix of their own.
get_filename_component(TEXTCONVERT_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-wine.sh
                       ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTCONVERT_WINE_RUN})
foreach(prefix ${TEXTCONVERT_WINDOWS_QT} ${TEXTCONVERT_WINDOWS_QSCINTILLA})
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --path ${prefix}/bin)
endforeach()
