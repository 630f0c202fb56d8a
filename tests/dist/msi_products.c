/* What Windows Installer and the installed programs list say about the products of one
 * upgrade code, as seen by a program of the package's bitness (the registry view the
 * package wrote to). One line each:
 *   product=CODE|VERSION|NAME|PUBLISHER     from the installer's own registration
 *   listed=CODE|DISPLAYNAME|DISPLAYVERSION|PUBLISHER|INSTALLLOCATION   an entry of the
 *                                                   installed programs list
 *   appdir=VALUE                            the folder the package keeps for its upgrades
 *     msi_products.exe {UPGRADE-CODE}
 * Text is printed as UTF-8. */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <msi.h>

static void Print(const wchar_t *text) {
  char utf8[1024];
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) == 0) strcpy(utf8, "?");
  fputs(utf8, stdout);
}

static void ProductInfo(const wchar_t *product, const wchar_t *property) {
  wchar_t value[512] = L"";
  DWORD size = sizeof value / sizeof value[0];
  if (MsiGetProductInfoW(product, property, value, &size) != ERROR_SUCCESS) wcscpy(value, L"(none)");
  Print(L"|");
  Print(value);
}

static void RegistryText(HKEY key, const wchar_t *name, wchar_t *value, DWORD chars) {
  DWORD size = (chars - 1) * sizeof(wchar_t), type = 0;
  if (RegQueryValueExW(key, name, NULL, &type, (BYTE *)value, &size) != ERROR_SUCCESS || type != REG_SZ) {
    wcscpy(value, L"(none)");
    return;
  }
  value[size / sizeof(wchar_t)] = L'\0';
}

int wmain(int argc, wchar_t **argv) {
  wchar_t product[39];
  HKEY list, velpra;
  if (argc != 2) {
    fputs("usage: msi_products {UPGRADE-CODE}\n", stderr);
    return 2;
  }
  for (DWORD i = 0; MsiEnumRelatedProductsW(argv[1], 0, i, product) == ERROR_SUCCESS; ++i) {
    Print(L"product=");
    Print(product);
    ProductInfo(product, INSTALLPROPERTY_VERSIONSTRING);
    ProductInfo(product, INSTALLPROPERTY_INSTALLEDPRODUCTNAME);
    ProductInfo(product, INSTALLPROPERTY_PUBLISHER);
    Print(L"\n");
  }
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ,
                    &list) == ERROR_SUCCESS) {
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = sizeof name / sizeof name[0];
      HKEY entry;
      wchar_t shown[256], version[64], publisher[256], location[512];
      if (RegEnumKeyExW(list, i, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
      if (RegOpenKeyExW(list, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
      RegistryText(entry, L"DisplayName", shown, 256);
      RegistryText(entry, L"DisplayVersion", version, 64);
      RegistryText(entry, L"Publisher", publisher, 256);
      RegistryText(entry, L"InstallLocation", location, 512);
      RegCloseKey(entry);
      if (wcsncmp(shown, L"Velpra", 6) != 0) continue;
      Print(L"listed=");
      Print(name);
      Print(L"|");
      Print(shown);
      Print(L"|");
      Print(version);
      Print(L"|");
      Print(publisher);
      Print(L"|");
      Print(location);
      Print(L"\n");
    }
    RegCloseKey(list);
  }
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Velpra", 0, KEY_READ, &velpra) == ERROR_SUCCESS) {
    wchar_t folder[512];
    RegistryText(velpra, L"AppDir", folder, 512);
    Print(L"appdir=");
    Print(folder);
    Print(L"\n");
    RegCloseKey(velpra);
  }
  return 0;
}
