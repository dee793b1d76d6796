# Portable pieces of CnfKor's connectivity tests, compiled into the core.
target_sources(korcore PRIVATE
    # Mirror request: frame building, reply checks, error texts.
    ${CMAKE_CURRENT_LIST_DIR}/mirror_frame.cpp)
