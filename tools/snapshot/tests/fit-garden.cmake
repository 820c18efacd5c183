# The garden, memento and trail keepsakes of their sample records in the measured-object form:
# every garden layout (the porcelain arrangement with twelve clusters and with four), every
# memento kind, the trail level and sloped. A trail steeper than the fence allows is refused.
set(_fits ${CMAKE_CURRENT_SOURCE_DIR}/testdata/fits)
foreach(_sample
    garden-porcelain garden-porcelain-few garden-market garden-spire garden-tower garden-canal
    memento-cans memento-tag memento-menu memento-plush memento-statue memento-lamp
    trail-level trail-sloped)
  snapshot_test(snapshot_fit_${_sample} ARGS fit ${_fits}/${_sample}.json)
endforeach()
snapshot_test(snapshot_fit_trail_steep
  ARGS fit ${_fits}/trail-steep.json EXPECT_ERROR "trail-steep.json: not a valid trail record")
