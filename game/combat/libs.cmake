# Hits need physics. Defeat sounds go through the audio manager once the presentation library is
# part of the build.
if(TARGET engine_physics)
  target_link_libraries(game_combat PUBLIC engine_physics)
endif()
if(TARGET game_presentation)
  target_link_libraries(game_combat PUBLIC game_presentation)
  target_compile_definitions(game_combat PRIVATE BRAWLORA_HAS_AUDIO_MANAGER=1)
endif()
