# The food keepsakes of their sample records in the measured-object form: the nigiri pair, a
# sushi platter and a grill; every platter kind; every takeout pair; a cone, a tall cone and a
# sundae. A meal record with one portion and a takeout pair with its split out of range are
# refused, although the takeout model itself would build it.
set(_fits ${CMAKE_CURRENT_SOURCE_DIR}/testdata/fits)
foreach(_sample
    meal-pair meal-sushi meal-grill
    platter-tasting platter-takoyaki platter-pastry platter-bowls platter-buns
    takeout-coffee takeout-roe takeout-fries
    dessert-cone dessert-cone-tall dessert-sundae)
  snapshot_test(snapshot_fit_${_sample} ARGS fit ${_fits}/${_sample}.json)
endforeach()
snapshot_test(snapshot_fit_meal_invalid
  ARGS fit ${_fits}/meal-invalid.json EXPECT_ERROR "meal-invalid.json: not a valid meal record")
snapshot_test(snapshot_fit_takeout_invalid
  ARGS fit ${_fits}/takeout-invalid.json
  EXPECT_ERROR "takeout-invalid.json: not a valid takeout record")
