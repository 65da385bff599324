      INTEGER FUNCTION ROUNDTRP(NVARS,ICOL,IROW)
      PARAMETER (IPARAM_NVARS=7)
      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN
      DATA IVARIABLES/
     1  4HNCOM,  4HP   ,  4H    ,  4H    ,  0,  -1,  0,  1,
     1  4HFEED,  4H    ,  4H    ,  4H    ,  3,  -1,  0,  3,
     1  4HFLOW,  4HS   ,  4H    ,  4H    ,  1,  0,  1,  2,
     1  4HA_VE,  4HRY_L,  4HONG_,  4HNAME,  2,  -14,  1,  3,
     1  4HKOUN,  4HT   ,  4H    ,  4H    ,  0,  -1,  0,  1,
     1  4HZ   ,  4H    ,  4H    ,  4H    ,  1,  4,  0,  1,
     1  4HOUTS,  4H    ,  4H    ,  4H    ,  1,  -26,  0,  2/

      DATA IVRSN/987654321/
      NVARS = IPARAM_NVARS
      IF(IROW .EQ. 0) THEN
          ROUNDTRP=IVRSN
      ELSE IF(IROW .LE. NVARS) THEN
          ROUNDTRP=IVARIABLES(ICOL,IROW)
      ENDIF
      RETURN
      END
