# The program's own tests that take three times the others or more (each 25 to
# 65 seconds on two loaded processors, where most take under 10), with a higher
# cost than theirs, so that CTest starts them first.
foreach(
    name IN
    ITEMS KrombleEditorApp.BuildPreviewApplyAndUndoAFormula
          KrombleEditorApp.AWrongCallIsShownUnderItsTokenAndAStoredFormulaComesBackAfterARestart
          VariantStrokesApp.EveryShippedVariantPaintsItsStroke
          WaterColorDiffusionApp.AStrokeSpreadsOnIdleUntilDryAndItsRecordingPlaysBackAlike
          GifOptionsApp.SaveAsGifThroughTheOptionsDialogAndCancelWritesNothing
          ImpastoLightingApp.MarkerDragCancelAndOkOnTheLitPreviewAndARecordedImpastoStrokePlaysBack
          MenuWalk.EveryItemAnswersWithADocument)
    set_tests_properties(${name} PROPERTIES COST 30)
endforeach()
