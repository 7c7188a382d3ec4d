# Hits need physics; the fall volume (and later the weapons) read body parts and fighters, so
# game_combat and game_fighter name each other (allowed between static libraries). Defeat sounds
# go through the audio manager once the presentation library is part of the build.
if(TARGET engine_physics)
  target_link_libraries(game_combat PUBLIC engine_physics)
endif()
# (game_fighter needs engine_physics: until physics is part of the build, leave it out.)
target_link_libraries(game_combat PUBLIC $<$<TARGET_EXISTS:engine_physics>:$<TARGET_NAME_IF_EXISTS:game_fighter>>)
if(TARGET game_presentation)
  target_link_libraries(game_combat PUBLIC game_presentation)
  target_compile_definitions(game_combat PRIVATE BRAWLORA_HAS_AUDIO_MANAGER=1)
endif()
