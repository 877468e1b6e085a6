target_link_libraries(${program} PRIVATE halvorstine_factory_bank)
