# Portable pieces of CnfKor's start-up, compiled into the core.
target_sources(korcore PRIVATE
    # The command line: the window, or a run without one.
    ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp)
