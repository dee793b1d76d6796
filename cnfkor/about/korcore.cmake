# Portable pieces of the about box and the bitmap animation, compiled into the core.
target_sources(korcore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/about_texts.cpp)
