# Every charm variant on its stand: each theme builder in each of its scenes, and records as a gift
# file holds them.
set(_charms
  lantern lantern/ lantern/statue lantern/window lantern/stone
  sushi sushi/ sushi/chopsticks sushi/salmon
  roe roe/ roe/chopsticks roe/salmon
  grill grill/ palette palette/ parasol parasol/ parasol/tulip
  cone cone/ cone/glass
  tea tea/ tea/spoon fan fan/ gate gate/ gate/lake
  skyline skyline/ skyline/crossing skyline/street skyline/shop skyline/hill
  sunset sunset/ sunset/shop sunset/hill sunset/crossing sunset/street
  sailboat sailboat/ balloons balloons/ balloons/celebration cableCar cableCar/)
foreach(_c IN LISTS _charms)
  string(REPLACE "/" "_" _n "${_c}")
  snapshot_test(snapshot_charm_${_n} ARGS charm ${_c})
endforeach()
# A cone with an appearance and a dark accent gets the swirl and the wafer; 32 bits of colour
# are cut to 24.
snapshot_test(snapshot_charm_json_cone_swirl ARGS charm
  [[{"kind":"cone","accent":4278190335,"shade":0,"appearance":{"light":255,"saturation":255,"balance":0,"sky":255}}]])
snapshot_test(snapshot_charm_json_parasol_tilted ARGS charm
  [[{"kind":"parasol","accent":4294967295,"shade":4294967295,"appearance":{"light":0,"saturation":0,"balance":255,"sky":51}}]])
# A wide fan of 16 pleats with two blossoms and the tassel on the left; towers at full height, the
# tallest on the left.
snapshot_test(snapshot_charm_json_fan_wide ARGS charm
  [[{"kind":"fan","accent":4278190335,"shade":0,"appearance":{"light":0,"saturation":0,"balance":255,"sky":255}}]])
snapshot_test(snapshot_charm_json_skyline_tall ARGS charm
  [[{"kind":"skyline","accent":4294967295,"shade":4294967295,"appearance":{"light":0,"saturation":0,"balance":0,"sky":255}}]])

snapshot_test(snapshot_charm_unknown_theme ARGS charm kite EXPECT_ERROR "unknown scene theme \"kite\"")
snapshot_test(snapshot_charm_unknown_detail ARGS charm lantern/paper
  EXPECT_ERROR "unknown charm detail \"paper\"")
snapshot_test(snapshot_charm_bad_json ARGS charm [[{"kind":"cablecar","accent":1,"shade":2}]]
  EXPECT_ERROR "not a scene charm")

# The whole road on a photo with the real classifier: the rocket's launch tower under a clear sky
# is the city-lights skyline without a detail.
snapshot_test(snapshot_scene_rocket ARGS scene
  ${QUORVEL_CACHE_DIR}/test-photos/python3-skimage/rocket.jpg
  EXPECT_OUTPUT [[{"charm":{"kind":"skyline",[^}]*"appearance":{[^}]*"sky":[0-9]+}},"title":"City lights charm".*]]
  LABELS models)
snapshot_test(snapshot_scene_cat ARGS scene
  ${QUORVEL_CACHE_DIR}/test-photos/python3-skimage/chelsea.png EXPECT_ERROR "no scene theme"
  LABELS models)
snapshot_test(snapshot_scene_too_small ARGS scene ${CMAKE_CURRENT_SOURCE_DIR}/testdata/clear.png
  EXPECT_ERROR "no recognition")
snapshot_test(snapshot_scene_unreadable ARGS scene ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt
  EXPECT_ERROR "not a readable image")
