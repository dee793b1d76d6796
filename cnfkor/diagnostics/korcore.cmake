# Portable pieces of the connectivity tests (ping and mirror dialogs), compiled into the core.
target_sources(korcore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/test_texts.cpp)
