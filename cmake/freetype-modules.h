/* FreeType's module list for the Windows build of the virtual printer's drawing core: the
 * three X misc-fixed faces it reads are PCF files, and their glyphs are bitmaps already. */
FT_USE_MODULE( FT_Driver_ClassRec, pcf_driver_class )
