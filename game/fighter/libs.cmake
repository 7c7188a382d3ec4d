# The kung-fu rig's animator lives in the UI toolkit.
target_link_libraries(game_fighter PUBLIC engine_ui)
# Sounds go through the audio manager, and requests also come from the AI controller, when the
# game has them (both libraries build on this one's headers only through these optional links).
target_link_libraries(game_fighter PUBLIC $<TARGET_NAME_IF_EXISTS:game_presentation> $<TARGET_NAME_IF_EXISTS:game_ai>)
target_compile_definitions(game_fighter PRIVATE
  $<$<TARGET_EXISTS:game_presentation>:BRAWLORA_HAS_AUDIO_MANAGER>
  $<$<TARGET_EXISTS:game_ai>:BRAWLORA_HAS_AI>)
