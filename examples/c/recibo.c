/*
 * A small Velpra client: opens the port given on the command line, prints a tagged
 * receipt, cuts it and reads the printer's status.
 *
 *   recibo PORT [LOG_FOLDER]
 *
 * PORT is what IniciaPorta takes: COM3 (opened at 9600 bit/s), USB, or the printer's IPv4
 * address such as 192.0.2.10 (TCP port 9100). With LOG_FOLDER the library writes its day
 * file tvlog_NN.txt there (every call and every byte exchanged with the printer).
 *
 * Building it:
 *   MinGW:  i686-w64-mingw32-gcc recibo.c -Iinclude -L. -lvelpra -o recibo.exe
 *   MSVC:   cl recibo.c /Iinclude velpra.lib
 *   Linux:  cc recibo.c $(pkg-config --cflags --libs velpra) -o recibo
 * velpra.dll goes beside recibo.exe (or on the DLL search path).
 *
 * Exit status: 0 when the receipt was printed and the printer reports paper and cover in
 * order, 1 when printing failed or the printer reports a problem, 2 when the port did not
 * open.
 */
#include <stdio.h>
#include <string.h>

#include "velpra.h"

/* Tags: <ce> centred, <xl> double width and height, <b> bold, <l> line feed, <ean13> a bar
 * code, <qrcode> a QR Code, <gui> feed and cut. Text is Windows-1252 (code table 16):
 * \xE3 is a-tilde, \xEA e-circumflex. */
static const char kReceipt[] =
    "<ce><xl>PADARIA MODELO</xl></ce>\n"
    "<ce>Rua das Flores, 100</ce>\n"
    "<l>"
    "P\xE3o franc\xEAs 10 un        R$ 7,50\n"
    "Leite integral 1 l       R$ 5,20\n"
    "<b>TOTAL                   R$ 12,70</b>\n"
    "<l>"
    "<ce><ean13>789100000001</ean13></ce>"
    "<ce><qrcode>RECIBO 0042 12,70<lmodulo>4</lmodulo><correcao>M</correcao></qrcode></ce>"
    "<ce>Obrigado pela prefer\xEAncia</ce>\n"
    "<l><l><gui>";

static const char *PaperMeaning(int status) {
  switch (status) {
    case 24:
      return "papel e tampa em ordem";
    case 9:
      return "tampa aberta";
    case 32:
      return "sem papel";
    case 5:
      return "papel perto do fim";
    default:
      return "sem resposta da impressora";
  }
}

static int IsComPort(const char *port) {
  return (port[0] == 'C' || port[0] == 'c') && (port[1] == 'O' || port[1] == 'o') && (port[2] == 'M' || port[2] == 'm');
}

int main(int argc, char **argv) {
  char block[5];
  int printed, status, drawer, i;

  if (argc < 2 || argc > 3) {
    fprintf(stderr, "uso: %s PORTA [PASTA_DO_LOG]\n  PORTA: COM3, USB ou 192.0.2.10\n", argv[0]);
    return 2;
  }
  if (argc == 3) Habilita_Log(1, argv[2]);
  if (IsComPort(argv[1])) ConfiguraTaxaSerial(9600);

  if (IniciaPorta(argv[1]) != 1) {
    printf("IniciaPorta=0 (a porta %s nao abriu ou a impressora nao respondeu)\n", argv[1]);
    return 2;
  }
  printf("IniciaPorta=1\n");

  printed = ImprimeTextoTag(kReceipt);
  printf("ImprimeTextoTag=%d (%s)\n", printed, printed == 1 ? "impresso" : "falhou");

  status = Le_Status();
  printf("Le_Status=%d (%s)\n", status, PaperMeaning(status));

  drawer = Le_Status_Gaveta();
  printf("Le_Status_Gaveta=%d (sensor da gaveta %s)\n", drawer, drawer == 2 ? "ativo" : "inativo");

  memset(block, 0, sizeof block);
  LeituraStatusEstendido(block);
  printf("LeituraStatusEstendido=");
  for (i = 0; i < 5; i++) printf("%02X%s", (unsigned char)block[i], i < 4 ? " " : "\n");

  FechaPorta();
  return printed == 1 && status == 24 ? 0 : 1;
}
