/*
 * Velpra: driver library for one thermal receipt printer (ESC/GS/DLE commands) on a
 * serial COM port, USB or TCP port 9100.
 *
 * Every function uses the standard Windows calling convention (__stdcall: arguments pushed
 * right to left, removed by the called function) and is exported twice, under its own name
 * and under the same name with a leading underscore. Text arguments are zero-terminated
 * 8-bit strings in the Windows ANSI code page; the library converts no characters.
 * Every function returns a signed 32-bit integer; nothing else reports failure.
 *
 * The client calls from one thread at a time.
 */
#ifndef VELPRA_H
#define VELPRA_H

#if defined(_WIN32)
#define VELPRA_CALL __stdcall
#else
#define VELPRA_CALL
#endif

#if defined(VELPRA_BUILDING) && !defined(_WIN32)
#define VELPRA_API __attribute__((visibility("default")))
#else
#define VELPRA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Ports */
VELPRA_API int VELPRA_CALL IniciaPorta(const char *portName);
VELPRA_API int VELPRA_CALL FechaPorta(void);
VELPRA_API int VELPRA_CALL AbrePorta(const char *ignoredA, const char *ignoredB);
VELPRA_API int VELPRA_CALL ConfiguraTaxaSerial(int bitsPerSecond);

/* Logging */
VELPRA_API int VELPRA_CALL Habilita_Log(int mode, const char *folder);

/* Text and paper */
VELPRA_API int VELPRA_CALL ImprimeTexto(const char *text);
VELPRA_API int VELPRA_CALL ImprimeTextoTag(const char *taggedText);
VELPRA_API int VELPRA_CALL FormataTX(const char *text, int fontB, int noEffect, int underline, int doubleWidth,
                                     int bold);
VELPRA_API int VELPRA_CALL ComandoTX(const char *bytes, int count);
VELPRA_API int VELPRA_CALL AcionaGuilhotina(int loggedOnly);
VELPRA_API int VELPRA_CALL AvancaPapel(int lines);
VELPRA_API int VELPRA_CALL CortaPapel(void);
VELPRA_API int VELPRA_CALL AcionaGaveta(void);

/* Status; buffer holds at least 5 bytes */
VELPRA_API int VELPRA_CALL Le_Status(void);
VELPRA_API int VELPRA_CALL Le_Status_Gaveta(void);
VELPRA_API int VELPRA_CALL LeituraStatusEstendido(char *buffer);
VELPRA_API int VELPRA_CALL VerificaEstadoResumido(const char *text);

/* Bar codes and two-dimensional symbols */
VELPRA_API int VELPRA_CALL ConfiguraCodigoBarras(int height, int moduleWidth, int hriPosition, int fourth, int fifth);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarras(int a, int b, int c, int d, int e, const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasCODABAR(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasCODE128(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasCODE39(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasCODE93(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasEAN13(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasEAN8(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasISBN(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasITF(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasMSI(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasPLESSEY(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasUPCA(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasUPCE(const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoBarrasPDF417(int errorLevel, int rowHeight, int moduleWidth, int columns,
                                                     const char *data);
VELPRA_API int VELPRA_CALL ImprimeCodigoQRCODE(int errorLevel, int moduleSize, int third, int fourth, int fifth,
                                               const char *data);

/* Images */
VELPRA_API int VELPRA_CALL ImprimeBmpEspecial(const char *bmpPath, int a, int b, int c);
VELPRA_API int VELPRA_CALL ImprimeBitmap(const char *path, int mode);
VELPRA_API int VELPRA_CALL ImprimeLogo(int a, int b);
VELPRA_API int VELPRA_CALL Define1NVBitmap(const char *path);
VELPRA_API int VELPRA_CALL DefineDLBitmap(const char *path);
VELPRA_API int VELPRA_CALL DefineNVBitmap(int count, int ignored);
VELPRA_API int VELPRA_CALL PrintDLBitmap(int mode);
VELPRA_API int VELPRA_CALL PrintNVBitmap(int number, int mode);
VELPRA_API int VELPRA_CALL SelectDithering(int mode);

/* QR Code into a 24-bit BMP file, without a printer */
VELPRA_API int VELPRA_CALL GerarQRCodeArquivo(const char *bmpPath, const char *data);

/* Accepted for compatibility: they do nothing, log nothing and return 1 */
VELPRA_API int VELPRA_CALL AjustaLarguraPapel(int ignored);
VELPRA_API int VELPRA_CALL AtualizaFirmware(int ignored);
VELPRA_API int VELPRA_CALL ConfiguraModeloImpressora(int ignored);
VELPRA_API int VELPRA_CALL ConfiguraTamanhoExtrato(int ignored);
VELPRA_API int VELPRA_CALL EsperaImpressao(int ignored);
VELPRA_API int VELPRA_CALL HabilitaEsperaImpressao(int ignored);
VELPRA_API int VELPRA_CALL HabilitaExtratoLongo(int ignored);
VELPRA_API int VELPRA_CALL HabilitaPresenterRetratil(int ignored);
VELPRA_API int VELPRA_CALL IoControl(int ignored);
VELPRA_API int VELPRA_CALL ProgramaPresenterRetratil(int ignored);
VELPRA_API int VELPRA_CALL SelecionaQualidadeImpressao(int ignored);
VELPRA_API int VELPRA_CALL AutenticaDoc(int ignoredA, int ignoredB);
VELPRA_API int VELPRA_CALL CaracterGrafico(int ignoredA, int ignoredB);
VELPRA_API int VELPRA_CALL DocumentInserted(void);
VELPRA_API int VELPRA_CALL PrinterReset(void);
VELPRA_API int VELPRA_CALL VerificaPapelPresenter(void);

#ifdef __cplusplus
}
#endif

#endif /* VELPRA_H */
