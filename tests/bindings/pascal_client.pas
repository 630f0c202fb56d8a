{ A Pascal client of the library through bindings/pascal/Velpra.pas.
  Arguments: the log folder, the path of the QR Code file to write.
  Prints one line per call (name=result) and exits with 1 when a result is not the
  documented one. Every one of the 59 declarations is taken by address, so a name the
  library does not export fails the link. }
program pascal_client;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

uses
  Velpra;

var
  failures: Integer = 0;

procedure Expect(const name: AnsiString; got, wanted: LongInt);
begin
  WriteLn(name, '=', got);
  if got <> wanted then
  begin
    WriteLn('  expected ', wanted);
    Inc(failures);
  end;
end;

const
  Entries: array[0..58] of Pointer = (
    @IniciaPorta, @FechaPorta, @AbrePorta, @ConfiguraTaxaSerial, @Habilita_Log,
    @ImprimeTexto, @ImprimeTextoTag, @FormataTX, @ComandoTX, @AcionaGuilhotina,
    @AvancaPapel, @CortaPapel, @AcionaGaveta, @Le_Status, @Le_Status_Gaveta,
    @LeituraStatusEstendido, @VerificaEstadoResumido, @ConfiguraCodigoBarras,
    @ImprimeCodigoBarras, @ImprimeCodigoBarrasCODABAR, @ImprimeCodigoBarrasCODE128,
    @ImprimeCodigoBarrasCODE39, @ImprimeCodigoBarrasCODE93, @ImprimeCodigoBarrasEAN13,
    @ImprimeCodigoBarrasEAN8, @ImprimeCodigoBarrasISBN, @ImprimeCodigoBarrasITF,
    @ImprimeCodigoBarrasMSI, @ImprimeCodigoBarrasPLESSEY, @ImprimeCodigoBarrasUPCA,
    @ImprimeCodigoBarrasUPCE, @ImprimeCodigoBarrasPDF417, @ImprimeCodigoQRCODE,
    @ImprimeBmpEspecial, @ImprimeBitmap, @ImprimeLogo, @Define1NVBitmap, @DefineDLBitmap,
    @DefineNVBitmap, @PrintDLBitmap, @PrintNVBitmap, @SelectDithering, @GerarQRCodeArquivo,
    @AjustaLarguraPapel, @AtualizaFirmware, @ConfiguraModeloImpressora,
    @ConfiguraTamanhoExtrato, @EsperaImpressao, @HabilitaEsperaImpressao,
    @HabilitaExtratoLongo, @HabilitaPresenterRetratil, @IoControl,
    @ProgramaPresenterRetratil, @SelecionaQualidadeImpressao, @AutenticaDoc,
    @CaracterGrafico, @DocumentInserted, @PrinterReset, @VerificaPapelPresenter);

var
  i, bound: Integer;
  logFolder, qrPath: AnsiString;
begin
  if ParamCount <> 2 then
  begin
    WriteLn('usage: pascal_client LOG_FOLDER QR_BMP_PATH');
    Halt(2);
  end;
  logFolder := ParamStr(1);
  qrPath := ParamStr(2);

  bound := 0;
  for i := Low(Entries) to High(Entries) do
    if Entries[i] <> nil then
      Inc(bound);
  WriteLn('bound=', bound);

  Expect('Habilita_Log', Habilita_Log(1, PAnsiChar(logFolder)), 1);
  Expect('ConfiguraTaxaSerial(9600)', ConfiguraTaxaSerial(9600), 4);
  Expect('ConfiguraTaxaSerial(115200)', ConfiguraTaxaSerial(115200), 6);
  Expect('ImprimeCodigoBarrasMSI', ImprimeCodigoBarrasMSI('0123'), -1);
  Expect('DefineNVBitmap', DefineNVBitmap(5, 9), 1);
  Expect('AutenticaDoc', AutenticaDoc(3, 4), 1);
  Expect('GerarQRCodeArquivo', GerarQRCodeArquivo(PAnsiChar(qrPath), 'Recibo 0042 via Pascal'), 1);
  Expect('GerarQRCodeArquivo(empty)', GerarQRCodeArquivo(PAnsiChar(qrPath + '.empty.bmp'), ''), 0);
  Expect('FechaPorta', FechaPorta, 0);

  if failures > 0 then
    Halt(1);
end.
