/* The public header as a C99 client sees it: every prototype is complete and every
   function can be taken through a pointer of its declared type. */
#include "velpra.h"

typedef void (*VelpraAnyFunction)(void);

/* Not static, so that the optimiser keeps every reference: the 32-bit build's file checks
   read the decorated names the header gives from this object. */
const VelpraAnyFunction velpra_c_every_export[] = {
#define VELPRA_EXPORT(name, argumentBytes) (VelpraAnyFunction) name,
#include "velpra/api/export_list.h"
#undef VELPRA_EXPORT
};

int velpra_c_export_count(void) { return (int)(sizeof velpra_c_every_export / sizeof velpra_c_every_export[0]); }

/* A C client calling through the import library: fixed results that need no printer. */
int velpra_c_client_calls(void) {
  int(VELPRA_CALL * msi)(const char *) = ImprimeCodigoBarrasMSI;
  return AcionaGaveta() == 1 && IoControl(7) == 1 && msi("123") == -1 && ConfiguraTaxaSerial(9600) == 4;
}
