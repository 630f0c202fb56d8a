/* Writes one QR Code file through the velpra.dll beside it, for the relink test: the same
 * data through the shipped and the relinked DLL must give the same file.
 *   qr_client OUT.bmp DATA */
#include <stdio.h>

#include "velpra.h"

int main(int argc, char **argv) {
  int result;
  if (argc != 3) {
    fprintf(stderr, "usage: qr_client OUT.bmp DATA\n");
    return 2;
  }
  result = GerarQRCodeArquivo(argv[1], argv[2]);
  printf("GerarQRCodeArquivo=%d\n", result);
  return result == 1 ? 0 : 1;
}
