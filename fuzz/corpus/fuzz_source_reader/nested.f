      INTEGER FUNCTION NESTED(NVARS,ICOL,IROW)
      PARAMETER (IPARAM_NVARS=6)
      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN
      DATA IVARIABLES/
     1  4HNC  ,  4H    ,  4H    ,  4H    ,  0,  -1,  0,  1,
     1  4HFEED,  4H    ,  4H    ,  4H    ,  3,  -1,  0,  3,
     1  4HFLOW,  4HS   ,  4H    ,  4H    ,  1,  0,  1,  2,
     1  4HLABE,  4HLS  ,  4H    ,  4H    ,  2,  -14,  1,  1,
     1  4HINNE,  4HR   ,  4H    ,  4H    ,  3,  -1,  1,  3,
     1  4HDEEP,  4H    ,  4H    ,  4H    ,  0,  0,  2,  2/

      DATA IVRSN/-5/
      NVARS = IPARAM_NVARS
      IF(IROW .EQ. 0) THEN
          NESTED=IVRSN
      ELSE IF(IROW .LE. NVARS) THEN
          NESTED=IVARIABLES(ICOL,IROW)
      ENDIF
      RETURN
      END
