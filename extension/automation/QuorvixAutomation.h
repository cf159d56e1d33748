/* The automation interface of libquorvix.so for C and C++ clients: the
 * class and interface identifiers, the value types and the method tables.
 * An object is made through the library's DllGetClassObject and its class
 * factory; every method takes the interface pointer as its first argument.
 * Strings (BSTR) are UTF-8 and are allocated and freed with the library's
 * SysAllocString and SysFreeString. */
#ifndef QUORVIX_AUTOMATION_H
#define QUORVIX_AUTOMATION_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a C or C++ client call the library's objects through plain structs and function tables. A
   client asks DllGetClassObject for a class factory, has its CreateInstance make an
   IResizeShellExtPro, and calls methods through lpVtbl, passing the object itself first. Arguments
   of varying type travel in VARIANTs, whose strings and arrays come from the allocation functions
   at the end. Field order and table order are the binary contract with the library, so nothing
   here can be moved or inserted without breaking clients already built. */
typedef int32_t HRESULT;
typedef int32_t DISPID;
typedef uint16_t VARTYPE;
typedef char* BSTR;

/* 4 + 2 + 2 + 8 = 16 bytes without padding. */
typedef struct QV_GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} QV_GUID;

/* {C7BBC0FE-7D11-4e6a-8A25-F4CED305873B} */
static const QV_GUID CLSID_ResizeShellExtPro = {
    0xC7BBC0FE, 0x7D11, 0x4E6A, {0x8A, 0x25, 0xF4, 0xCE, 0xD3, 0x05, 0x87, 0x3B}};
/* {AE642A8B-276B-4CC2-881E-55178FA07FEF} */
static const QV_GUID IID_IResizeShellExtPro = {
    0xAE642A8B, 0x276B, 0x4CC2, {0x88, 0x1E, 0x55, 0x17, 0x8F, 0xA0, 0x7F, 0xEF}};
/* {00000001-0000-0000-C000-000000000046} */
static const QV_GUID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

#define QV_S_OK ((HRESULT)0)
#define QV_S_FALSE ((HRESULT)1)
/* Any code that is not negative counts as success, so QV_S_FALSE passes too; a code with the top
   bit set, such as 0x80004005, is negative as an int32_t and fails. */
#define QV_SUCCEEDED(hr) ((HRESULT)(hr) >= 0)

/* The last two are flags added to a base type: a byte array is 0x2000 + 17 = 0x2011, a reference
   to another variant 0x4000 + 12 = 0x400C. */
enum {
    QV_VT_EMPTY = 0,
    QV_VT_I4 = 3,
    QV_VT_BSTR = 8,
    QV_VT_VARIANT = 12,
    QV_VT_UI1 = 17,
    QV_VT_UI4 = 19,
    QV_VT_ARRAY = 0x2000,
    QV_VT_BYREF = 0x4000
};

/* fFeatures of an array the caller made and owns itself (on its stack, say):
 * the library never frees such an array. */
enum { QV_FADF_AUTO = 0x0001, QV_FADF_STATIC = 0x0002, QV_FADF_EMBEDDED = 0x0004 };

/* Holds a count, not an upper bound: 3 elements from lower bound 0 end at index 2. */
typedef struct SAFEARRAYBOUND {
    uint32_t cElements;
    int32_t lLbound;
} SAFEARRAYBOUND;

typedef struct SAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    uint32_t cbElements;
    uint32_t cLocks;
    void* pvData;
    /* Declared with one entry, which fits a one-dimensional array; cDims gives the real number of
       dimensions. */
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

/* vt decides which union member may be read. The three reserved words bring the head to 8 bytes,
   so the union starts at offset 8. */
typedef struct VARIANT {
    VARTYPE vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union {
        int32_t lVal;
        uint32_t ulVal;
        uint8_t bVal;
        BSTR bstrVal;
        SAFEARRAY* parray;
        struct VARIANT* pvarVal;
        int32_t* plVal;
        uint32_t* pulVal;
        void* byref;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecord;
    } u;
} VARIANT;

/* Because of the reversed order, a ShowDlgItem call has nID in rgvarg[2], bstr in rgvarg[1] and
   nIDOK in rgvarg[0]. */
typedef struct DISPPARAMS {
    VARIANT* rgvarg; /* positional arguments, last to first */
    DISPID* rgdispidNamedArgs;
    uint32_t cArgs;
    uint32_t cNamedArgs;
} DISPPARAMS;

/* Named ahead of its definition because the table's functions take a pointer to it. */
typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* self, const QV_GUID* iid, void** object);
    uint32_t (*AddRef)(IClassFactory* self);
    uint32_t (*Release)(IClassFactory* self);
    HRESULT (*CreateInstance)(IClassFactory* self, void* outer, const QV_GUID* iid, void** object);
    HRESULT (*LockServer)(IClassFactory* self, bool lock);
} IClassFactoryVtbl;
/* The table pointer comes first, so the object's address is also the address of that pointer, as
   with a C++ object with virtual methods. */
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

typedef struct IResizeShellExtPro IResizeShellExtPro;
/* Twelve slots: three of IUnknown, four of IDispatch, then the five methods in the order the C++
   interface declares them. */
typedef struct IResizeShellExtProVtbl {
    /* IUnknown */
    HRESULT (*QueryInterface)(IResizeShellExtPro* self, const QV_GUID* iid, void** object);
    uint32_t (*AddRef)(IResizeShellExtPro* self);
    uint32_t (*Release)(IResizeShellExtPro* self);
    /* IDispatch; names are UTF-8 */
    HRESULT (*GetTypeInfoCount)(IResizeShellExtPro* self, uint32_t* count);
    HRESULT (*GetTypeInfo)(IResizeShellExtPro* self, uint32_t index, uint32_t locale, void** typeInfo);
    HRESULT (*GetIDsOfNames)(IResizeShellExtPro* self, const QV_GUID* reserved, const char** names, uint32_t count,
                             uint32_t locale, DISPID* ids);
    HRESULT (*Invoke)(IResizeShellExtPro* self, DISPID id, const QV_GUID* reserved, uint32_t locale, uint16_t flags,
                      DISPPARAMS* params, VARIANT* result, void* exception, uint32_t* argumentError);
    /* IResizeShellExtPro, dispatch ids 2 to 6 */
    HRESULT (*ShowDlgItem)(IResizeShellExtPro* self, uint32_t nID, VARIANT* bstr, int32_t* nIDOK);
    HRESULT (*get_FileOptions)(IResizeShellExtPro* self, int32_t* nFileOptions, int32_t* nOverwrite);
    /* Both variants must be initialised before the call, since their old content is cleared on
       success. The new content belongs to the caller, who frees it with VariantClear. */
    HRESULT (*get_Button)(IResizeShellExtPro* self, VARIANT* varBitmap, VARIANT* varName, uint32_t nID);
    HRESULT (*get_lenght)(IResizeShellExtPro* self, uint32_t* nLenght);
    HRESULT (*ShowDlgItemEx)(IResizeShellExtPro* self, uint32_t nID, VARIANT* var, uint32_t* nIDOK);
} IResizeShellExtProVtbl;
struct IResizeShellExtPro {
    const IResizeShellExtProVtbl* lpVtbl;
};

/* Exported by libquorvix.so. */
HRESULT DllGetClassObject(const QV_GUID* clsid, const QV_GUID* iid, void** object);
HRESULT DllCanUnloadNow(void);
BSTR SysAllocString(const char* text);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lowerBound, uint32_t count);
int32_t SafeArrayDestroy(SAFEARRAY* array);
/* Needed for a variant on the stack: VariantClear acts on vt, which would otherwise be random. */
void VariantInit(VARIANT* v);
int32_t VariantClear(VARIANT* v);

#ifdef __cplusplus
}
#endif

#endif
