# The core's tests that need nothing of a platform: the Linux suite and the
# Windows cross build both run every one of them.
set(TIRN_CORE_TEST_SOURCES
  protocol_test.cpp transfer_engine_test.cpp transfer_plan_test.cpp transfer_session_test.cpp window_sending_test.cpp
  loader_test.cpp window_rules_test.cpp window_arguments_test.cpp window_settings_test.cpp transfer_presenter_test.cpp
  i18n_test.cpp language_test.cpp command_line_texts_test.cpp error_text_test.cpp
  line_meter_test.cpp line_trace_test.cpp)
list(TRANSFORM TIRN_CORE_TEST_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
