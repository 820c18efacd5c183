# `fit-probe survey` on a test photo with scripted scores; the members after "vista" are other
# families' to check.
set(_coffee ${_photos}/python3-skimage/coffee.png)
fit_probe_test(fit_probe_survey_forced_theme
  ARGS survey ${_coffee} --theme cableCar --score cup=0.9
  EXPECT_OUTPUT "^{\"theme\":\"cableCar\",\"prop\":{\"shape\":\"Cableway tower\",\"bounds\":[^}]*,\"heightToWidth\":[0-9.]+},\"vista\":null[,}]")
fit_probe_test(fit_probe_survey_recognised_theme
  ARGS survey ${_coffee} --score outdoor=0.6 --score hill=0.6 --score wood_processed=0.6 --score fence=0.6
  EXPECT_OUTPUT "^{\"theme\":\"gate\",\"prop\":null,\"vista\":{\"kind\":\"Hilltop lookout\",[^}]*\"profile\":\\[\\]}[,}]")
fit_probe_test(fit_probe_survey_nothing
  ARGS survey ${_coffee} --score cup=0.9
  EXPECT_OUTPUT "^{\"theme\":null,\"prop\":null,\"vista\":null[,}]")
fit_probe_test(fit_probe_survey_unknown_theme
  ARGS survey ${_coffee} --theme Palette --score cup=0.9
  EXPECT_ERROR "unknown theme \"Palette\"")
fit_probe_test(fit_probe_survey_bad_score
  ARGS survey ${_coffee} --score cup
  EXPECT_ERROR "--score cup: expected LABEL=NUMBER")
fit_probe_test(fit_probe_survey_missing_photo
  ARGS survey ${_photos}/no-such-photo.png --score cup=0.9
  EXPECT_ERROR "not a readable image")

# Food: the meal, platter and takeout members of the survey and the dessert subcommand.
set(_skewers ${_photos}/qtwebengine5-examples/skewers.jpg)
fit_probe_test(fit_probe_survey_food_nothing
  ARGS survey ${_coffee} --theme sushi --score cup=0.9
  EXPECT_OUTPUT ",\"meal\":null,\"platter\":null,\"takeout\":null[,}]")
fit_probe_test(fit_probe_survey_takeout
  ARGS survey ${_skewers} --score fries=0.9 --score container=0.9
  EXPECT_OUTPUT ",\"meal\":null,\"platter\":null,\"takeout\":{\"kind\":\"fries\",\"bounds\":[^}]*,\"split\":0.6,\"accent\":[0-9]+}[,}]")
fit_probe_test(fit_probe_dessert_cone
  ARGS dessert ${PROJECT_SOURCE_DIR}/tests/fixtures/food/cone.png
  EXPECT_OUTPUT "^{\"dessert\":{\"bounds\":\\[\\[0.25,0.16666666666666666\\],\\[0.505,0.67\\]\\],\"profile\":\\[[0-9.,]+\\],\"height\":1.0,\"cream\":13153400,\"wafer\":11827260,\"toppings\":\\[\\]}}\n$")
fit_probe_test(fit_probe_dessert_nothing
  ARGS dessert ${_coffee}
  EXPECT_OUTPUT "^{\"dessert\":null}\n$")
fit_probe_test(fit_probe_dessert_missing_photo
  ARGS dessert ${_photos}/no-such-photo.png
  EXPECT_ERROR "not a readable image")
