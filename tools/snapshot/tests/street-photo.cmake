# Street structures read from photos with scripted labels: the survey of the photo, the
# detector its theme calls for, the record's JSON on standard output, its diorama.
set(_photos ${QUORVEL_CACHE_DIR}/test-photos)
set(_labels ${CMAKE_CURRENT_SOURCE_DIR}/testdata)
set(_leuven ${_photos}/opencv-doc/examples/data/leuvenA.jpg)

# The cobbled lane with crossing labels is a gantry crossing without the exhibit.
snapshot_test(snapshot_street_photo_leuven_crossing
  ARGS street-photo ${_leuven} ${_labels}/street-photo-crossing.json
  EXPECT_OUTPUT [=[\{"structure":"Gantry crossing","bounds":\[\[0\.0,[0-9.]+\],\[1\.0,[0-9.]+\]\],"paint":14180650,"skyline":\[[0-9,]+\],"rise":[0-9.]+\}]=])
# Its houses reach the top rows: no observation deck.
snapshot_test(snapshot_street_photo_leuven_deck
  ARGS street-photo ${_leuven} ${_labels}/street-photo-deck.json
  EXPECT_ERROR "leuvenA.jpg: no street structure")
# Without a theme the street landscape reads it: a drawn railway crossing.
snapshot_test(snapshot_street_photo_railway
  ARGS street-photo ${_labels}/railway-crossing.png ${_labels}/street-photo-railway.json
  EXPECT_OUTPUT [=[\{"structure":"Railway crossing",.*"paint":16103717,"skyline":\[0,0,0,0,0,0,0,0\],"rise":0\.19791666666666666\}]=])
snapshot_test(snapshot_street_photo_rocket_stairs
  ARGS street-photo ${_photos}/python3-skimage/rocket.jpg ${_labels}/street-photo-stairs.json
  EXPECT_ERROR "rocket.jpg: no street structure")

snapshot_test(snapshot_street_photo_bad_theme
  ARGS street-photo ${_leuven} ${_labels}/street-photo-bad-theme.json
  EXPECT_ERROR "theme: Cannot initialize the enumeration from invalid raw value \"kite\"")
snapshot_test(snapshot_street_photo_bad_start
  ARGS street-photo ${_leuven} ${_labels}/street-photo-bad-start.json
  EXPECT_ERROR "streetStart: not a survey row from 0 to 98")
snapshot_test(snapshot_street_photo_no_labels
  ARGS street-photo ${_leuven} ${_labels}/no-such-labels.json EXPECT_ERROR "not a readable file")
snapshot_test(snapshot_street_photo_unreadable
  ARGS street-photo ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt ${_labels}/street-photo-deck.json
  EXPECT_ERROR "CMakeLists.txt: not a readable image")
