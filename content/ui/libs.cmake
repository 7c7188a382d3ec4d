target_link_libraries(content PUBLIC game_ui engine_ui)
