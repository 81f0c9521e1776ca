# The catalogue checks read the translation sources of the checkout.
target_compile_definitions(${name} PRIVATE
  TALLOWMERE_TS_DIR="${PROJECT_SOURCE_DIR}/resources/translations")
