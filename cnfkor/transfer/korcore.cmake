# Portable decisions of the import and export commands, compiled into the core (included from
# the root CMakeLists.txt after korcore is defined).
target_sources(korcore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hive_rules.cpp)
