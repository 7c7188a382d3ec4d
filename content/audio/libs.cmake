find_package(Threads REQUIRED)
target_link_libraries(content PUBLIC engine_audio game_presentation PRIVATE Threads::Threads)
