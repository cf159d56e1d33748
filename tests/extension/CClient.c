/* The C side of CClient.h. */
#include "QuorvixAutomation.h"

/* The identifier stays a pointer down to the method, so a null one can arrive there, which a C++
   reference cannot express. */
HRESULT qv_factory_query(void* factory, const void* iid, void** object) {
    IClassFactory* f = (IClassFactory*)factory;
    return f->lpVtbl->QueryInterface(f, (const QV_GUID*)iid, object);
}

HRESULT qv_factory_create(void* factory, const void* iid, void** object) {
    IClassFactory* f = (IClassFactory*)factory;
    /* The zero is the outer object: no aggregation is requested. */
    return f->lpVtbl->CreateInstance(f, 0, (const QV_GUID*)iid, object);
}

HRESULT qv_object_query(void* object, const void* iid, void** out) {
    IResizeShellExtPro* o = (IResizeShellExtPro*)object;
    return o->lpVtbl->QueryInterface(o, (const QV_GUID*)iid, out);
}
