# Portable pieces of the tool's start-up, compiled into the core.
target_sources(korcore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp)
