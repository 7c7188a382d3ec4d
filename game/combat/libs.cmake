# Hits need physics; the health bar draws with the renderer; the fall volume (and later the
# weapons) read body parts and fighters, so game_combat and game_fighter name each other (allowed
# between static libraries). Defeat sounds go through the audio manager once the presentation
# library is part of the build.
if(TARGET engine_physics)
  target_link_libraries(game_combat PUBLIC engine_physics)
endif()
target_link_libraries(game_combat PUBLIC $<$<TARGET_EXISTS:engine_physics>:$<TARGET_NAME_IF_EXISTS:game_fighter>>)
if(TARGET engine_render)
  target_link_libraries(game_combat PUBLIC engine_render)
  target_compile_definitions(game_combat PRIVATE BRAWLORA_HAS_RENDER=1)
endif()
if(TARGET game_presentation)
  target_link_libraries(game_combat PUBLIC game_presentation)
  target_compile_definitions(game_combat PRIVATE BRAWLORA_HAS_AUDIO_MANAGER=1)
endif()
