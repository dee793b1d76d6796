# Portable pieces of driver instance control, compiled into the core.
target_sources(korcore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/instance_ports.cpp)
