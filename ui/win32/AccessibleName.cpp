/*
 * Hooks a control's WM_GETOBJECT so that a screen reader receives a wrapper around the system's
 * standard accessible object. Both setters go through namesOf, which on first use allocates the
 * texts, hangs them on the window as a property and installs namedProc as a subclass. When asked
 * for OBJID_CLIENT, namedProc builds a NamedAccessible that shares those texts through a
 * shared_ptr, so a text set later also shows in objects already handed out. At WM_NCDESTROY the
 * hook, the property and the window's share of the texts go together.
 */
#include "ui/win32/AccessibleName.h"

#include <commctrl.h>
#include <oleacc.h>

#include <map>
#include <memory>

namespace tirn::win32ui {

namespace {

// Windows identifies a subclass by procedure and id together, so removal must pass the same pair
// as installation.
constexpr UINT_PTR kSubclassId = 0x4e414d45;  // "NAME"
constexpr wchar_t kNamesProperty[] = L"TIRN.AccessibleNames";

// What a control says of itself; an object a screen reader holds sees later changes.
struct Names {
    std::wstring name;  // empty: the system's
    std::map<long, std::wstring> descriptions;
};
using SharedNames = std::shared_ptr<Names>;

// The system's own object for the control, with its name and descriptions replaced.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to system without an AddRef; the destructor gives it back.
    NamedAccessible(IAccessible* system, SharedNames names) : system_(system), names_(std::move(names)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            // Each pointer handed out carries a reference of its own, which the receiver releases.
            AddRef();
            return S_OK;
        }
        // What else the system's object offers (its children's enumeration, its window).
        return system_->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return system_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return system_->GetTypeInfo(i, l, t); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return system_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                     UINT* a) override {
        return system_->Invoke(d, r, l, f, p, v, e, a);
    }

    // IAccessible: the name of the control itself; everything else is the system's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Only VT_I4 with CHILDID_SELF, which is 0, means the control itself. A query for child 3,
        // or one made while no name is set, goes to the system's object.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF || names_->name.empty()) return system_->get_accName(child, name);
        return answer(names_->name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return system_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return system_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** d) override { return system_->get_accChild(c, d); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return system_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
        // Descriptions are looked up by child id, and an entry under 0 describes the control
        // itself. Using find keeps a mere query from adding entries; an entry set to empty counts
        // as none.
        if (c.vt == VT_I4)
            if (const auto it = names_->descriptions.find(c.lVal); it != names_->descriptions.end() && !it->second.empty())
                return answer(it->second, d);
        return system_->get_accDescription(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return system_->get_accRole(c, r); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return system_->get_accState(c, s); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return system_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return system_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
        return system_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return system_->get_accFocus(c); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override { return system_->get_accSelection(c); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
        return system_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return system_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return system_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
        return system_->accNavigate(d, s, e);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return system_->accHitTest(x, y, c); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return system_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return system_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return system_->put_accValue(c, v); }

private:
    // Private, so that the object can end only through Release and must live on the heap.
    ~NamedAccessible() { system_->Release(); }

    // The receiver frees a returned BSTR, so every answer is a fresh copy and never a pointer into
    // the shared texts.
    static HRESULT answer(const std::wstring& text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocString(text.c_str());
        // The source pointer is never null, so a null result can only mean that memory ran out.
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    IAccessible* system_;
    // Keeps the texts alive for a client that still holds this object after the window has been
    // destroyed.
    SharedNames names_;
    // Starts at 1 for the creator, so namedProc must release once after handing the object on.
    LONG references_ = 1;
};

// Runs ahead of the control's own procedure; data is the heap-allocated SharedNames that namesOf
// passed at installation.
LRESULT CALLBACK namedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* names = reinterpret_cast<SharedNames*>(data);
    // Compared as 32 bits: OBJID_CLIENT is 0xFFFFFFFC, or -4 as a LONG, and the upper half of a
    // 64-bit lParam need not be sign-extended.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        IAccessible* system = nullptr;
        // If the system can make no object, the message falls through to the control's default
        // answer.
        if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system)))) {
            auto* named = new NamedAccessible(system, *names);
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, named);
            // LresultFromObject holds the references it needs, so this drops only the creator's;
            // on failure it destroys the object.
            named->Release();
            return result;
        }
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &namedProc, kSubclassId);
        RemovePropW(hwnd, kNamesProperty);
        // Deletes the window's shared_ptr, not necessarily the texts, which last as long as an
        // accessible object shares them.
        delete names;
    }
    // WM_NCDESTROY is passed on too, so that the control can finish its own teardown.
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The control's names, made and its answers hooked at the first use. The
// names are found again through a window property: the common controls'
// GetWindowSubclass is not in every import library.
Names& namesOf(HWND control) {
    auto* names = static_cast<SharedNames*>(GetPropW(control, kNamesProperty));
    if (!names) {
        names = new SharedNames(std::make_shared<Names>());
        SetPropW(control, kNamesProperty, names);
        // SetWindowSubclass works only on the thread that owns the control, so the first name or
        // description must be set from there.
        SetWindowSubclass(control, &namedProc, kSubclassId, reinterpret_cast<DWORD_PTR>(names));
    }
    return **names;
}

}  // namespace

// Read at each query, so it needs no refresh; an empty name brings back the system's.
void setAccessibleName(HWND control, const std::wstring& name) { namesOf(control).name = name; }

void setAccessibleDescription(HWND control, long child, const std::wstring& description) {
    namesOf(control).descriptions[child] = description;
}

}  // namespace tirn::win32ui
