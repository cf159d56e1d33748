/* Runs one Lumetra Pro operation on a picture through the automation
 * interface, as another program would:
 *   cc automation_example.c -I/usr/local/include/lumetra-pro -ldl
 *   ./a.out /usr/local/lib/lumetra-pro/libquorvix.so.2 1 photo.jpg */
#include "QuorvixAutomation.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s LIBRARY OPERATION FILE\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    HRESULT (*getClassObject)(const QV_GUID*, const QV_GUID*, void**) =
        (HRESULT(*)(const QV_GUID*, const QV_GUID*, void**))dlsym(library, "DllGetClassObject");
    HRESULT (*canUnloadNow)(void) = (HRESULT(*)(void))dlsym(library, "DllCanUnloadNow");
    BSTR (*sysAllocString)(const char*) = (BSTR(*)(const char*))dlsym(library, "SysAllocString");
    void (*sysFreeString)(BSTR) = (void (*)(BSTR))dlsym(library, "SysFreeString");
    if (!getClassObject || !canUnloadNow || !sysAllocString || !sysFreeString)
        return 1;

    IClassFactory* factory = NULL;
    HRESULT hr = getClassObject(&CLSID_ResizeShellExtPro, &IID_IClassFactory, (void**)&factory);
    if (!QV_SUCCEEDED(hr))
        return 1;
    IResizeShellExtPro* object = NULL;
    hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IResizeShellExtPro, (void**)&object);
    factory->lpVtbl->Release(factory);
    if (!QV_SUCCEEDED(hr))
        return 1;
    printf("while the object lives, DllCanUnloadNow = %d\n", (int)canUnloadNow());

    /* The operation's dialog opens; on OK the file is processed and the
     * string is replaced by the path of the result. */
    VARIANT file;
    file.vt = QV_VT_BSTR;
    file.u.bstrVal = sysAllocString(argv[3]);
    int32_t done = 0;
    hr = object->lpVtbl->ShowDlgItem(object, (uint32_t)atoi(argv[2]), &file, &done);
    printf("ShowDlgItem = 0x%08x, nIDOK = %d, file = %s\n", (unsigned)hr, (int)done, file.u.bstrVal);
    sysFreeString(file.u.bstrVal);

    object->lpVtbl->Release(object);
    printf("after the release, DllCanUnloadNow = %d\n", (int)canUnloadNow());
    return QV_SUCCEEDED(hr) ? 0 : 1;
}
