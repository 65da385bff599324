! The configuration function of the flash model: one row of eight
! columns per variable (four Hollerith name cells, type, dimension,
! depth, IO) and the version for IROW 0.
!   Type: 0 Integer, 1 Real, 2 Char, 3 Struct.  Dimension: -1 scalar,
!   -2 over components, n >= 0 the Integer variable of row n (0-based).
!   IO: 1 input, 2 output, 3 both.
      INTEGER FUNCTION FLSCFG(NVARS, ICOL, IROW)
      IMPLICIT NONE
      INTEGER NVARS, ICOL, IROW
      INTEGER IVARIABLES(8, 9), IVRSN
      DATA IVRSN /1/
      DATA IVARIABLES /
     &  4HPFEE, 4HD   , 4H    , 4H    , 1, -1, 0, 1,
     &  4HTFEE, 4HD   , 4H    , 4H    , 1, -1, 0, 1,
     &  4HZ   , 4H    , 4H    , 4H    , 1, -2, 0, 1,
     &  4HNTRA, 4HY   , 4H    , 4H    , 0, -1, 0, 1,
     &  4HTTRA, 4HY   , 4H    , 4H    , 1,  3, 0, 2,
     &  4HPROD, 4HUCT , 4H    , 4H    , 3, -1, 0, 2,
     &  4HFLOW, 4H    , 4H    , 4H    , 1, -1, 1, 2,
     &  4HPHAS, 4HE   , 4H    , 4H    , 2, -1, 1, 2,
     &  4HY   , 4H    , 4H    , 4H    , 1, -2, 1, 2 /
      NVARS = 9
      IF (IROW .EQ. 0) THEN
        FLSCFG = IVRSN
      ELSE IF (IROW .GE. 1 .AND. IROW .LE. NVARS .AND.
     &         ICOL .GE. 1 .AND. ICOL .LE. 8) THEN
        FLSCFG = IVARIABLES(ICOL, IROW)
      ELSE
        FLSCFG = 0
      END IF
      END
