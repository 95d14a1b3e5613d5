# Cross-compiling for Windows x86-64 with Debian's MinGW-w64, POSIX thread model (std::thread
# and std::mutex need it). Qt for Windows comes through CMAKE_PREFIX_PATH; its host tools (moc,
# rcc, uic) from Debian's own Qt of the same version through QT_HOST_PATH=/usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SLOVAR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SLOVAR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SLOVAR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SLOVAR_MINGW}-windres)
# Libraries, headers and packages from the MinGW root and from Qt for Windows only; programs
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SLOVAR_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
