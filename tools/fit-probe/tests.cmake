# `fit-probe survey` on a test photo with scripted scores; the members after "vista" are other
# families' to check.
set(_coffee ${_photos}/python3-skimage/coffee.png)
fit_probe_test(fit_probe_survey_forced_theme
  ARGS survey ${_coffee} --theme cableCar --score cup=0.9
  EXPECT_OUTPUT "^{\"theme\":\"cableCar\",\"prop\":{\"shape\":\"Cableway tower\",\"bounds\":[^}]*,\"heightToWidth\":[0-9.]+},\"vista\":null[,}]")
# The cup's red is no gate (no pillars under it): the theme comes from the scores.
fit_probe_test(fit_probe_survey_recognised_theme
  ARGS survey ${_coffee} --score outdoor=0.6 --score hill=0.6 --score wood_processed=0.6 --score fence=0.6 --score sunset_sunrise=0.6
  EXPECT_OUTPUT "^{\"theme\":\"sunset\",\"prop\":null,\"vista\":{\"kind\":\"Hilltop lookout\",[^}]*\"profile\":\\[\\]}[,}]")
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

# Gates: the painted gate of the torii fixture (the round-trip test's record rendered as that
# test renders it), and photos without one.
fit_probe_test(fit_probe_gate_painted
  ARGS gate ${PROJECT_SOURCE_DIR}/tests/fixtures/garden/torii.png
  EXPECT_OUTPUT "^{\"gate\":{\"bounds\":\\[\\[0.1375,0.052083333333333336\\],\\[0.725,0.7333333333333333\\]\\],\"spacing\":0.6180904522613065,\"diameter\":0.07035175879396985,\"pitch\":0.18090452261306533,\"thickness\":0.05025125628140704,\"height\":0.9189949748743719,\"paint\":14434591}}\n$")
foreach(_photo python3-skimage/coffee.png python3-skimage/hubble_deep_field.jpg
               tuxpaint-stamps-default/household/cylinder.png)
  get_filename_component(_name ${_photo} NAME_WE)
  fit_probe_test(fit_probe_gate_none_${_name}
    ARGS gate ${_photos}/${_photo}
    EXPECT_OUTPUT "^{\"gate\":null}\n$")
  fit_probe_test(fit_probe_gate_none_${_name}_painted_only
    ARGS gate ${_photos}/${_photo} --no-silhouette
    EXPECT_OUTPUT "^{\"gate\":null}\n$")
endforeach()
# The dark wooden gate of the silhouette fixture, only with the silhouette search and only while
# nothing avoided hides it.
set(_silhouette ${PROJECT_SOURCE_DIR}/tests/fixtures/fits/torii-silhouette.png)
fit_probe_test(fit_probe_gate_silhouette
  ARGS gate ${_silhouette} --avoid 0,0,0.1,0.1
  EXPECT_OUTPUT "^{\"gate\":{\"bounds\":[^}]*,\"paint\":8412742,\"wood\":true,\"medallions\":false}}\n$")
fit_probe_test(fit_probe_gate_silhouette_not_searched
  ARGS gate ${_silhouette} --no-silhouette
  EXPECT_OUTPUT "^{\"gate\":null}\n$")
fit_probe_test(fit_probe_gate_silhouette_avoided
  ARGS gate ${_silhouette} --avoid 0.1,0.1,0.8,0.8
  EXPECT_OUTPUT "^{\"gate\":null}\n$")
fit_probe_test(fit_probe_gate_bad_avoid
  ARGS gate ${_silhouette} --avoid 0.1,0.1,0.8
  EXPECT_ERROR "--avoid 0.1,0.1,0.8: expected X,Y,W,H")
fit_probe_test(fit_probe_gate_missing_photo
  ARGS gate ${_photos}/no-such-photo.png
  EXPECT_ERROR "not a readable image")

# The garden, memento and trail members: nothing on the coffee photo for its own labels, a
# lamp for scripted stained glass.
fit_probe_test(fit_probe_survey_garden_nothing
  ARGS survey ${_coffee} --score cup=0.9
  EXPECT_OUTPUT ",\"garden\":null,\"memento\":null,\"trail\":null[,}]")
fit_probe_test(fit_probe_survey_memento_lamp
  ARGS survey ${_coffee} --score stained_glass=0.9
  EXPECT_OUTPUT ",\"garden\":null,\"memento\":{\"kind\":\"lamp\",[^}]*},\"trail\":null[,}]")
