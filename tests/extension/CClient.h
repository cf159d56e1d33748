#pragma once
// Calls into the automation interface made the way a C client makes them:
// through the method tables of QuorvixAutomation.h, where an identifier is
// a pointer that may be null.

#include <cstdint>

extern "C" {
std::int32_t qv_factory_query(void* factory, const void* iid, void** object);
std::int32_t qv_factory_create(void* factory, const void* iid, void** object);
std::int32_t qv_object_query(void* object, const void* iid, void** out);
}
