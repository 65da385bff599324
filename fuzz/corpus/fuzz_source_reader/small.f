      INTEGER FUNCTION SMALL(NVARS,ICOL,IROW)
      PARAMETER (IPARAM_NVARS=2)
      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN
      DATA IVARIABLES/
     1  4HN   ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,
     1  4HA   ,  4H    ,  4H    ,  4H    ,  1,  0,  0,  3/

      DATA IVRSN/1/
      NVARS = IPARAM_NVARS
      IF(IROW .EQ. 0) THEN
          SMALL=IVRSN
      ELSE IF(IROW .LE. NVARS) THEN
          SMALL=IVARIABLES(ICOL,IROW)
      ENDIF
      RETURN
      END
