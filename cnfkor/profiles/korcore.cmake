# Portable pieces of the profile dialogs, compiled into the core.
target_sources(korcore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_rules.cpp)
