      INTEGER FUNCTION MIXER(NVARS,ICOL,IROW)
      PARAMETER (IPARAM_NVARS=7)
      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN
      DATA IVARIABLES/
     1  4HNC  ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,
     1  4HFLOW,  4H    ,  4H    ,  4H    ,  1,  -14,  0,  1,
     1  4HT   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  3,
     1  4HPROF,  4HILE ,  4H    ,  4H    ,  1,  0,  0,  2,
     1  4HSTRE,  4HAM  ,  4H    ,  4H    ,  3,  -23,  0,  2,
     1  4HRATE,  4H    ,  4H    ,  4H    ,  1,  -1,  1,  2,
     1  4HTAG ,  4H    ,  4H    ,  4H    ,  2,  -1,  1,  2/

      DATA IVRSN/7/
      NVARS = IPARAM_NVARS
      IF(IROW .EQ. 0) THEN
          MIXER=IVRSN
      ELSE IF(IROW .LE. NVARS) THEN
          MIXER=IVARIABLES(ICOL,IROW)
      ENDIF
      RETURN
      END
