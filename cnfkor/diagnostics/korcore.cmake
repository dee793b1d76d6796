# Portable pieces of CnfKor's connectivity tests, compiled into the core.
target_sources(korcore PRIVATE
    # Mirror request: frame building, reply checks, error texts.
    ${CMAKE_CURRENT_LIST_DIR}/mirror_frame.cpp
    # Ping and the test dialogs: ICMP status texts, echo request data, reply lines, run summary.
    ${CMAKE_CURRENT_LIST_DIR}/test_texts.cpp
    # The survey of all remote hosts: rows, states, CSV, plot axis.
    ${CMAKE_CURRENT_LIST_DIR}/survey_core.cpp)
