/* Calls an installed Velpra: prints a few results as key=value lines. */
#include <stdio.h>
#include <velpra.h>

int main(void) {
  printf("ConfiguraTaxaSerial=%d\n", ConfiguraTaxaSerial(115200));
  printf("ImprimeCodigoBarrasPLESSEY=%d\n", ImprimeCodigoBarrasPLESSEY("1"));
  printf("FechaPorta=%d\n", FechaPorta());
  return 0;
}
