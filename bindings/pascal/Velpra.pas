{
  Velpra for Pascal clients (Free Pascal and Delphi).

  Declarations of the 59 functions of the receipt-printer library, as in velpra.h. The
  library is bound by name when the program starts: velpra.dll on Windows (beside the
  program or on the DLL search path), libvelpra.so elsewhere (on the loader's search path,
  for example /usr/lib or LD_LIBRARY_PATH). Each function is the library's plain export
  name; the underscored twins (_IniciaPorta...) are the same code and need no declaration.

  Calling convention: stdcall on Windows (the called function removes its arguments; on
  64-bit Windows, which has one convention, the compiler takes stdcall as that one), the C
  convention of the platform elsewhere. A 32-bit program needs the 32-bit velpra.dll and a
  64-bit program the 64-bit one. Every function returns a 32-bit integer; text is
  8-bit Windows ANSI (AnsiString / PAnsiChar), never converted by the library.
  Call from one thread at a time; every call blocks until it is done.
}
unit Velpra;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  VelpraLibrary = 'velpra.dll';
{$ELSE}
  VelpraLibrary = 'libvelpra.so';
{$ENDIF}

{ Ports }
function IniciaPorta(PortName: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'IniciaPorta';
function FechaPorta: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'FechaPorta';
function AbrePorta(IgnoredA, IgnoredB: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AbrePorta';
function ConfiguraTaxaSerial(BitsPerSecond: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ConfiguraTaxaSerial';

{ Logging: Mode 1 = day files tvlog_NN.txt in Folder, 0 = off, other values = temp.txt }
function Habilita_Log(Mode: LongInt; Folder: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'Habilita_Log';

{ Text and paper }
function ImprimeTexto(Text: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeTexto';
function ImprimeTextoTag(TaggedText: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeTextoTag';
function FormataTX(Text: PAnsiChar; FontB, NoEffect, Underline, DoubleWidth, Bold: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'FormataTX';
function ComandoTX(Bytes: PAnsiChar; Count: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ComandoTX';
function AcionaGuilhotina(LoggedOnly: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AcionaGuilhotina';
function AvancaPapel(Lines: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AvancaPapel';
function CortaPapel: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'CortaPapel';
function AcionaGaveta: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AcionaGaveta';

{ Status; Buffer must hold at least 5 bytes }
function Le_Status: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'Le_Status';
function Le_Status_Gaveta: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'Le_Status_Gaveta';
function LeituraStatusEstendido(Buffer: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'LeituraStatusEstendido';
function VerificaEstadoResumido(Text: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'VerificaEstadoResumido';

{ Bar codes and two-dimensional symbols }
function ConfiguraCodigoBarras(Height, ModuleWidth, HriPosition, Fourth, Fifth: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ConfiguraCodigoBarras';
function ImprimeCodigoBarras(A, B, C, D, E: LongInt; Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarras';
function ImprimeCodigoBarrasCODABAR(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasCODABAR';
function ImprimeCodigoBarrasCODE128(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasCODE128';
function ImprimeCodigoBarrasCODE39(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasCODE39';
function ImprimeCodigoBarrasCODE93(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasCODE93';
function ImprimeCodigoBarrasEAN13(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasEAN13';
function ImprimeCodigoBarrasEAN8(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasEAN8';
function ImprimeCodigoBarrasISBN(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasISBN';
function ImprimeCodigoBarrasITF(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasITF';
function ImprimeCodigoBarrasMSI(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasMSI';
function ImprimeCodigoBarrasPLESSEY(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasPLESSEY';
function ImprimeCodigoBarrasUPCA(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasUPCA';
function ImprimeCodigoBarrasUPCE(Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasUPCE';
function ImprimeCodigoBarrasPDF417(ErrorLevel, RowHeight, ModuleWidth, Columns: LongInt; Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoBarrasPDF417';
function ImprimeCodigoQRCODE(ErrorLevel, ModuleSize, Third, Fourth, Fifth: LongInt; Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeCodigoQRCODE';

{ Images }
function ImprimeBmpEspecial(BmpPath: PAnsiChar; A, B, C: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeBmpEspecial';
function ImprimeBitmap(Path: PAnsiChar; Mode: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeBitmap';
function ImprimeLogo(A, B: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ImprimeLogo';
function Define1NVBitmap(Path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'Define1NVBitmap';
function DefineDLBitmap(Path: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'DefineDLBitmap';
function DefineNVBitmap(Count, Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'DefineNVBitmap';
function PrintDLBitmap(Mode: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'PrintDLBitmap';
function PrintNVBitmap(Number, Mode: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'PrintNVBitmap';
function SelectDithering(Mode: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'SelectDithering';

{ QR Code into a 24-bit BMP file, without a printer: 1 written whole, 0 failed }
function GerarQRCodeArquivo(BmpPath, Data: PAnsiChar): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'GerarQRCodeArquivo';

{ Accepted for compatibility: they do nothing, log nothing and return 1 }
function AjustaLarguraPapel(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AjustaLarguraPapel';
function AtualizaFirmware(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AtualizaFirmware';
function ConfiguraModeloImpressora(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ConfiguraModeloImpressora';
function ConfiguraTamanhoExtrato(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ConfiguraTamanhoExtrato';
function EsperaImpressao(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'EsperaImpressao';
function HabilitaEsperaImpressao(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'HabilitaEsperaImpressao';
function HabilitaExtratoLongo(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'HabilitaExtratoLongo';
function HabilitaPresenterRetratil(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'HabilitaPresenterRetratil';
function IoControl(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'IoControl';
function ProgramaPresenterRetratil(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'ProgramaPresenterRetratil';
function SelecionaQualidadeImpressao(Ignored: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'SelecionaQualidadeImpressao';
function AutenticaDoc(IgnoredA, IgnoredB: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'AutenticaDoc';
function CaracterGrafico(IgnoredA, IgnoredB: LongInt): LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'CaracterGrafico';
function DocumentInserted: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'DocumentInserted';
function PrinterReset: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'PrinterReset';
function VerificaPapelPresenter: LongInt; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external VelpraLibrary name 'VerificaPapelPresenter';

implementation

end.
