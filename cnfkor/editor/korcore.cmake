# Portable pieces of the remote-host editor, compiled into the core (included from the root
# CMakeLists.txt after korcore is defined).
target_sources(korcore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/editor_rules.cpp)
